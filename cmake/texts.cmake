# The texts a person reads, made from the one file that keeps them (packaging/texts.txt): the
# program's --help (a generated header), and the blocks that the manual page, the Windows
# README.txt, the AppStream metadata and the Debian package's description take in through
# configure_file. Included by the top CMakeLists.txt before the program's targets.
#
# Everything happens when CMake configures, so the outputs are written only when they change;
# editing texts.txt configures again. Sets, for configure_file:
#   VIEWER_PRODUCT_NAME, VIEWER_PUBLISHER, VIEWER_SUMMARY, VIEWER_TAGLINE
#   VIEWER_ROFF_<part>   manual page blocks: SUMMARY, DESCRIPTION, OPTIONS, KEYS, KEYS_NOTE,
#                        PICTURES, PICTURES_LINUX, WRITES, EXIT_CODES
#   VIEWER_TXT_<part>    plain text for README.txt: DESCRIPTION, OPTIONS, KEYS, KEYS_NOTE,
#                        PICTURES, PICTURES_WINDOWS, WRITES, EXIT_CODES
#   VIEWER_XML_DESCRIPTION  the AppStream <description> paragraphs and key list
#   VIEWER_DEB_DESCRIPTION  the Debian package's long description
include(GNUInstallDirs)

set(VIEWER_TEXTS_FILE "${PROJECT_SOURCE_DIR}/packaging/texts.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VIEWER_TEXTS_FILE}")

# The file is split into lines as a CMake list: the characters that lists treat specially stand
# in as markers until a text is written out.
file(READ "${VIEWER_TEXTS_FILE}" texts_content)
if(texts_content MATCHES "\\\\|@@|\t")
  message(FATAL_ERROR "${VIEWER_TEXTS_FILE}: no backslashes, tabs or \"@@\"")
endif()
string(REPLACE ";" "@@semicolon@@" texts_content "${texts_content}")
string(REPLACE "[" "@@open@@" texts_content "${texts_content}")
string(REPLACE "]" "@@close@@" texts_content "${texts_content}")
string(REPLACE "\n" ";" texts_lines "${texts_content}")
set(texts_sections)
set(texts_section "")
foreach(line IN LISTS texts_lines)
  if(line MATCHES "^#")
    continue()
  elseif(line MATCHES "^@([a-z-]+)$")
    set(texts_section "${CMAKE_MATCH_1}")
    list(APPEND texts_sections "${texts_section}")
    set(texts_raw_${texts_section} "")
  elseif(NOT texts_section STREQUAL "")
    string(APPEND texts_raw_${texts_section} "${line}\n")
  endif()
endforeach()
foreach(section product publisher summary tagline description options keys keys-note pictures
        pictures-linux pictures-windows writes exit-codes)
  if(NOT section IN_LIST texts_sections)
    message(FATAL_ERROR "${VIEWER_TEXTS_FILE} has no section @${section}")
  endif()
endforeach()

# The characters the markers stand for.
function(texts_unmark out text)
  string(REPLACE "@@semicolon@@" ";" text "${text}")
  string(REPLACE "@@open@@" "[" text "${text}")
  string(REPLACE "@@close@@" "]" text "${text}")
  string(REPLACE "@@space@@" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A prose section as a list of paragraphs, each on one line.
function(texts_paragraphs out section)
  string(STRIP "${texts_raw_${section}}" text)
  string(REGEX REPLACE "\n\n+" "@@paragraph@@" text "${text}")
  string(REPLACE "\n" " " text "${text}")
  string(REPLACE "@@paragraph@@" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A one-line section.
function(texts_line out section)
  string(STRIP "${texts_raw_${section}}" text)
  texts_unmark(text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A table section as a list of "first|text" rows.
function(texts_rows out section)
  string(STRIP "${texts_raw_${section}}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(rows)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^|]*[^ |]) \\| ([^|]+)$")
      message(FATAL_ERROR "${VIEWER_TEXTS_FILE}, @${section}: not \"first | text\": ${line}")
    endif()
    list(APPEND rows "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Fills text into lines of at most width characters; continuation lines start with indent.
# Markers count as the one character they stand for.
function(texts_wrap out text width indent)
  # A size such as 1024 x 768 stays on one line.
  string(REGEX REPLACE "([0-9]) (×|x) ([0-9])" "\\1@@space@@\\2@@space@@\\3" text "${text}")
  string(REGEX MATCHALL "[^ ]+" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    if(line STREQUAL "")
      set(candidate "${word}")
    else()
      set(candidate "${line} ${word}")
    endif()
    string(REGEX REPLACE "@@[a-z]+@@" "." measured "${candidate}")
    string(LENGTH "${measured}" length)
    if(length GREATER width AND NOT line STREQUAL "")
      string(APPEND result "${line}\n${indent}")
      set(line "${word}")
    else()
      set(line "${candidate}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

# The folder of the installed pictures, where a text names it.
set(VIEWER_INSTALLED_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}/torus-viewer")
foreach(section IN LISTS texts_sections)
  string(REPLACE "@DATADIR@" "${VIEWER_INSTALLED_DATADIR}" texts_raw_${section}
         "${texts_raw_${section}}")
endforeach()

# A text as plain ASCII.
function(texts_ascii out text)
  string(REPLACE "×" "x" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A first letter in capitals and a full stop at the end: a table's text as a sentence.
function(texts_sentence out text)
  string(SUBSTRING "${text}" 0 1 first)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}." PARENT_SCOPE)
endfunction()

# Text for roff: minus signs, the multiplication sign, quotes, and each sentence on a line of
# its own as mandoc asks, filled to 78 columns; a line that would start with a control
# character is guarded.
function(texts_roff out text)
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "×" "\\(mu" text "${text}")
  string(REGEX REPLACE "\"([^\"]*)\"" "\\\\(lq\\1\\\\(rq" text "${text}")
  string(REGEX REPLACE "([.?!]) ([A-Z])" "\\1@@sentence@@\\2" text "${text}")
  string(REPLACE "@@sentence@@" ";" sentences "${text}")
  set(text "")
  foreach(sentence IN LISTS sentences)
    texts_wrap(sentence "${sentence}" 78 "")
    string(APPEND text "\n${sentence}")
  endforeach()
  string(SUBSTRING "${text}" 1 -1 text)
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  texts_unmark(text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(texts_xml out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  texts_unmark(text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Prose sections as roff paragraphs and as wrapped plain text.
function(texts_prose_roff out section)
  texts_paragraphs(paragraphs ${section})
  set(result "")
  foreach(paragraph IN LISTS paragraphs)
    if(NOT result STREQUAL "")
      string(APPEND result "\n.PP\n")
    endif()
    texts_roff(paragraph "${paragraph}")
    string(APPEND result "${paragraph}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(texts_prose_plain out section width)
  texts_paragraphs(paragraphs ${section})
  set(result "")
  foreach(paragraph IN LISTS paragraphs)
    if(NOT result STREQUAL "")
      string(APPEND result "\n\n")
    endif()
    texts_ascii(paragraph "${paragraph}")
    texts_wrap(paragraph "${paragraph}" ${width} "")
    string(APPEND result "${paragraph}")
  endforeach()
  texts_unmark(result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A table as plain text: the first column in a field of first_width, the text filled beside it
# up to width; a first column too wide for its field stands on a line of its own.
function(texts_table_plain out section first_width width)
  texts_rows(rows ${section})
  string(REPEAT " " ${first_width} blank)
  set(indent "  ${blank}  ")
  math(EXPR text_width "${width} - ${first_width} - 4")
  set(result "")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" parts "${row}")
    list(GET parts 0 first)
    list(GET parts 1 text)
    texts_ascii(text "${text}")
    texts_wrap(text "${text}" ${text_width} "${indent}")
    string(LENGTH "${first}" length)
    if(length GREATER first_width)
      string(APPEND result "  ${first}\n${indent}${text}\n")
    else()
      math(EXPR pad "${first_width} - ${length}")
      string(REPEAT " " ${pad} padding)
      string(APPEND result "  ${first}${padding}  ${text}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" result "${result}")
  texts_unmark(result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A table as roff tagged paragraphs: the first column in bold (with " (hold)" after a key set
# apart), the text as a sentence.
function(texts_table_roff out section tag_width)
  texts_rows(rows ${section})
  set(result "")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" parts "${row}")
    list(GET parts 0 first)
    list(GET parts 1 text)
    set(held "")
    if(first MATCHES "^(.*) \\(hold\\)$")
      set(first "${CMAKE_MATCH_1}")
      set(held ".RI ( hold )\n")
    endif()
    texts_roff(first "${first}")
    texts_sentence(text "${text}")
    texts_roff(text "${text}")
    if(result STREQUAL "")
      string(APPEND result ".TP ${tag_width}\n")
    else()
      string(APPEND result ".TP\n")
    endif()
    string(APPEND result ".B \"${first}\"\n${held}${text}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A text as the lines of a C string literal, one source line for each line of output.
function(texts_c_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n\"\n    \"" text "${text}")
  set(${out} "    \"${text}\"" PARENT_SCOPE)
endfunction()

texts_line(VIEWER_PRODUCT_NAME product)
texts_line(VIEWER_PUBLISHER publisher)
texts_line(VIEWER_SUMMARY summary)
texts_line(VIEWER_TAGLINE tagline)

# The manual page.
texts_roff(VIEWER_ROFF_SUMMARY "${VIEWER_SUMMARY}")
foreach(part description keys-note pictures pictures-linux writes)
  string(TOUPPER "${part}" name)
  string(REPLACE "-" "_" name "${name}")
  texts_prose_roff(VIEWER_ROFF_${name} ${part})
endforeach()
texts_table_roff(VIEWER_ROFF_OPTIONS options 14)
texts_table_roff(VIEWER_ROFF_KEYS keys 12)
texts_table_roff(VIEWER_ROFF_EXIT_CODES exit-codes 6)

# README.txt of the Windows packages: 78 columns.
foreach(part description keys-note pictures pictures-windows writes)
  string(TOUPPER "${part}" name)
  string(REPLACE "-" "_" name "${name}")
  texts_prose_plain(VIEWER_TXT_${name} ${part} 78)
endforeach()
texts_table_plain(VIEWER_TXT_OPTIONS options 14 78)
texts_table_plain(VIEWER_TXT_KEYS keys 16 78)
texts_table_plain(VIEWER_TXT_EXIT_CODES exit-codes 3 78)

# The AppStream description: the paragraphs, then the keys as a list.
texts_paragraphs(paragraphs description)
set(VIEWER_XML_DESCRIPTION "")
foreach(paragraph IN LISTS paragraphs)
  texts_xml(paragraph "${paragraph}")
  string(APPEND VIEWER_XML_DESCRIPTION "    <p>${paragraph}</p>\n")
endforeach()
texts_rows(rows keys)
string(APPEND VIEWER_XML_DESCRIPTION "    <ul>\n")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 first)
  list(GET parts 1 text)
  texts_xml(item "${first}: ${text}")
  string(APPEND VIEWER_XML_DESCRIPTION "      <li>${item}</li>\n")
endforeach()
string(APPEND VIEWER_XML_DESCRIPTION "    </ul>")

# The Debian long description: paragraphs of at most 78 columns, a "." line between them.
texts_prose_plain(VIEWER_DEB_DESCRIPTION description 78)
string(REPLACE "\n\n" "\n.\n" VIEWER_DEB_DESCRIPTION "${VIEWER_DEB_DESCRIPTION}")

# --help, plain ASCII in 79 columns, with where the pictures are read from on this platform.
if(WIN32)
  set(where pictures-windows)
else()
  set(where pictures-linux)
endif()
texts_prose_plain(help_description description 79)
texts_prose_plain(help_pictures pictures 79)
texts_prose_plain(help_where ${where} 79)
texts_prose_plain(help_writes writes 79)
texts_prose_plain(help_keys_note keys-note 79)
texts_table_plain(help_options options 12 79)
texts_table_plain(help_keys keys 16 79)
texts_table_plain(help_exit_codes exit-codes 3 79)
string(CONCAT help_text
  "Usage: torus-viewer [--fullscreen | --window]\n"
  "       torus-viewer --help | --version\n\n"
  "${help_description}\n\n"
  "Options:\n${help_options}\n\n"
  "Keys:\n${help_keys}\n\n${help_keys_note}\n\n"
  "Pictures:\n${help_pictures}\n\n${help_where}\n\n${help_writes}\n\n"
  "Exit codes:\n${help_exit_codes}\n")
texts_c_literal(VIEWER_HELP_LITERAL "${help_text}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/viewer_texts.h.in"
               "${PROJECT_BINARY_DIR}/generated/viewer_texts.h" @ONLY)
