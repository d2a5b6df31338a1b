// A test fixture that gives each test its own list of loaded binary kernels, restoring the process's
// list afterwards, and a way to catch the layer's error report.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "daf.h"
#include "errors.h"
#include "kernel_state.h"

class BinaryKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& state = toolkit::kernel_state();
        saved_ = std::move(state.loaded);
        state.loaded.clear();
        ++state.binary_loads;
    }
    void TearDown() override {
        auto& state = toolkit::kernel_state();
        state.loaded = std::move(saved_);
        ++state.binary_loads;
    }

    static void load_image(std::vector<unsigned char> bytes, toolkit::KernelKind kind, const std::string& name) {
        add(toolkit::DafFile::from_bytes(std::move(bytes), name), kind);
    }
    static void load_file(const std::string& path, toolkit::KernelKind kind) { add(toolkit::DafFile::open(path), kind); }

private:
    static void add(std::shared_ptr<const toolkit::DafFile> daf, toolkit::KernelKind kind) {
        auto& state = toolkit::kernel_state();
        state.loaded.push_back({daf->path(), kind, daf});
        ++state.binary_loads;
    }
    std::vector<toolkit::LoadedKernel> saved_;
};

// The error a call reports, or nothing when it returns.
template <class Call>
std::optional<toolkit::Error> error_of(Call&& call) {
    try {
        call();
    } catch (const toolkit::Error& error) {
        return error;
    }
    return std::nullopt;
}
