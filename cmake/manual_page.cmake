# Makes the manual page with help2man from the program's --help and --version and an include
# file of prose sections, then sets two things help2man does its own way:
#   - the help's headings ("Keys:") become sections of the page (KEYS), not subsections of
#     OPTIONS;
#   - help2man writes every "-" as a minus sign (\-); one between letters or digits and a letter
#     is a hyphen inside a word ("re-opens", "40-byte") and is written as one. Option names and
#     the command's name keep their minus signs.
#   - the page's date is DATE (YYYY-MM-DD, the release's), not the month of the build.
# So the page is the same at every build of a release.
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=... -DDATE=... -P manual_page.cmake
foreach(variable HELP2MAN PROGRAM INCLUDE OUTPUT DATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manual_page.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C
          "${HELP2MAN}" --no-info --section=6 "--manual=Games Manual" "--include=${INCLUDE}"
          "${PROGRAM}"
  OUTPUT_VARIABLE page
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "help2man failed (${result}): ${errors}")
endif()

string(REGEX MATCHALL "\n\\.SS \"[^\"\n]*:\"\n" headings "${page}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^\n\\.SS \"(.*):\"\n$" "\\1" name "${heading}")
  string(TOUPPER "${name}" name)
  if(name MATCHES " ")
    set(name "\"${name}\"")
  endif()
  string(REPLACE "${heading}" "\n.SH ${name}\n" page "${page}")
endforeach()

if(NOT page MATCHES "\n\\.TH [^\n]*\n")
  message(FATAL_ERROR "help2man wrote no title line")
endif()
string(REGEX REPLACE "(\n\\.TH [^ ]+ \"[^\"]*\") \"[^\"]*\"" "\\1 \"${DATE}\"" page "${page}")

# The command's name keeps its minus sign, wherever it stands: it is typed.
string(REPLACE "torus\\-viewer" "@command@" page "${page}")
# Twice: a match takes the letter after the hyphen, which may start the next one ("a-b-c").
foreach(pass 1 2)
  string(REGEX REPLACE "([A-Za-z0-9])\\\\-([A-Za-z])" "\\1-\\2" page "${page}")
endforeach()
string(REPLACE "@command@" "torus\\-viewer" page "${page}")

file(WRITE "${OUTPUT}" "${page}")
