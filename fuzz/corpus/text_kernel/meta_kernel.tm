KPL/MK
\begindata
PATH_VALUES = ( '/data/kernels/+'
  'generic' )
PATH_SYMBOLS = ( 'K' )
KERNELS_TO_LOAD = ( '$K/lsk/naif0012.tls', '$K/pck/a+'
 'b.tpc' )
\begintext
