/*
 * Compares the text of an error report with the expected layout and checks its line width. Each
 * test builds an error from a code, a message and a call trace and formats it, with no kernel data
 * involved.
 */
#include <gtest/gtest.h>

#include "errors.h"
#include "report.h"

using toolkit::Error;

TEST(Report, LayoutMatchesTheToolkitsDefaultReport) {
    const Error error{"SPICE(KERNELVARNOTFOUND)", "The variable BODY301_RADII could not be found in the kernel pool.",
                      {"ilumin_c", "illumination", "body_radii"}};
    const std::string rule(80, '=');
    // Lines that look empty hold one blank, which is why the text has " \n" between its parts.
    const std::string expected = " \n" + rule + "\n \nToolkit version: " + toolkit::toolkit_version +
                                 "\n \nSPICE(KERNELVARNOTFOUND) -- The variable was not found in the kernel pool.\n \n"
                                 "The variable BODY301_RADII could not be found in the kernel pool.\n \n"
                                 "A traceback follows.  The name of the highest level module is first.\n"
                                 "ilumin_c --> illumination --> body_radii\n \n";
    const std::string text = toolkit::format_report(error);
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    // The closing part is 83 characters: blank and newline, a rule of 80, and a last newline. What
    // stands between the two compared parts is not checked.
    EXPECT_EQ(text.substr(text.size() - 83), " \n" + rule + "\n");
}

TEST(Report, WrapsTheMessageAndTracebackAtEightyColumns) {
    std::string message;
    // The words add up to 270 characters and the trace to 249 with its arrows, so each needs at
    // least four lines.
    for (int i = 0; i < 40; ++i) message += "word" + std::to_string(i) + " ";
    std::vector<std::string> trace;
    for (int i = 0; i < 12; ++i) trace.push_back("routine_number_" + std::to_string(i));
    const std::string text = toolkit::format_report(Error{"SPICE(NOSUCHFILE)", message, trace});

    std::istringstream lines(text);
    std::string line;
    bool continued = false;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        // A search limited to position 0 finds the arrow only at the start of a line.
        if (line.rfind("--> ", 0) == 0) continued = true;
    }
    EXPECT_TRUE(continued) << "a long traceback goes on on a line starting with '--> '";
    EXPECT_NE(text.find("SPICE(NOSUCHFILE) --\n"), std::string::npos) << "no explanation for this code";
}
