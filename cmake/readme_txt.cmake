# Puts the help text into README.txt of the Windows packages: TEMPLATE (README.txt.in, already
# configured) holds "@VIEWER_HELP_TEXT@" where the text of HELP goes.
#
#   cmake -DTEMPLATE=... -DHELP=... -DOUTPUT=... -P readme_txt.cmake
file(READ "${TEMPLATE}" readme)
file(READ "${HELP}" help)
string(STRIP "${help}" help)
string(FIND "${readme}" "@VIEWER_HELP_TEXT@" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no @VIEWER_HELP_TEXT@")
endif()
string(REPLACE "@VIEWER_HELP_TEXT@" "${help}" readme "${readme}")
file(WRITE "${OUTPUT}" "${readme}")
