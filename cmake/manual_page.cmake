# Makes the manual page with help2man from the program's --help and --version and an include
# file of prose sections, then sets two things help2man does its own way:
#   - the help's headings ("Keys:") become sections of the page (KEYS), not subsections of
#     OPTIONS;
#   - the paragraphs of the help's prose part (Pictures:) are plain paragraphs of their section,
#     not indented ones: help2man indents whatever follows a heading.
# The page's date is DATE (YYYY-MM-DD), the release's, so that every build of a release makes the
# same page: help2man is given it as SOURCE_DATE_EPOCH.
#
# NOTE: help2man writes the date as month and year ("December 2026"), which mandoc cannot read
# as a date (its lint warns); the title line gets DATE itself in place of exactly that text.
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=... -DDATE=... -P manual_page.cmake
foreach(variable HELP2MAN PROGRAM INCLUDE OUTPUT DATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manual_page.cmake: ${variable} is not set")
  endif()
endforeach()

# The release's day, at midnight UTC, in seconds since 1970 (GNU date reads the ISO form).
execute_process(
  COMMAND date -u -d "${DATE}" +%s
  OUTPUT_VARIABLE epoch
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "manual_page.cmake: DATE \"${DATE}\" is not a date (YYYY-MM-DD)")
endif()

set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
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

# The month and year help2man wrote (CMake's TIMESTAMP also reads SOURCE_DATE_EPOCH, and names
# the months in English, as help2man does with LC_ALL=C).
string(TIMESTAMP monthAndYear "%B %Y" UTC)
string(FIND "${page}" "\n.TH " title)
string(FIND "${page}" " \"${monthAndYear}\" " date)
if(title EQUAL -1 OR NOT date GREATER title)
  message(FATAL_ERROR "help2man wrote no title line dated ${monthAndYear}")
endif()
string(REPLACE " \"${monthAndYear}\" " " \"${DATE}\" " page "${page}")

string(REGEX MATCHALL "\n\\.SS \"[^\"\n]*:\"\n" headings "${page}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^\n\\.SS \"(.*):\"\n$" "\\1" name "${heading}")
  string(TOUPPER "${name}" name)
  if(name MATCHES " ")
    set(name "\"${name}\"")
  endif()
  string(REPLACE "${heading}" "\n.SH ${name}\n" page "${page}")
endforeach()

# The prose part: from its heading to the next section.
string(FIND "${page}" "\n.SH PICTURES\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "help2man wrote no PICTURES section")
endif()
string(SUBSTRING "${page}" 0 ${start} before)
string(SUBSTRING "${page}" ${start} -1 rest)
string(SUBSTRING "${rest}" 1 -1 afterHeading)
string(FIND "${afterHeading}" "\n.SH " end)
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" 0 ${end} pictures)
string(SUBSTRING "${rest}" ${end} -1 after)
string(REPLACE "\n.SH PICTURES\n.IP\n" "\n.SH PICTURES\n" pictures "${pictures}")
string(REPLACE "\n.IP\n" "\n.PP\n" pictures "${pictures}")
set(page "${before}${pictures}${after}")

file(WRITE "${OUTPUT}" "${page}")
