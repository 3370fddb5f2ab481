# Writes a header that holds text files as constants, so that a program
# carries them without reading anything at run time. Run by the build:
#   cmake -DOUTPUT=<header> -DNAMES=<name>,... -DFILES=<file>,... -P EmbedText.cmake
# Each file becomes `inline constexpr char NAME[]`, its bytes exactly (no
# terminating zero added), so that sizeof gives the file's length. The lists
# are comma-separated, since a semicolon does not survive a custom command.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" names "${NAMES}")
string(REPLACE "," ";" files "${FILES}")
list(LENGTH names count)
list(LENGTH files file_count)
if(NOT count EQUAL file_count)
  message(FATAL_ERROR "EmbedText: ${count} names for ${file_count} files")
endif()

set(text "// Made by the build (cmake/EmbedText.cmake) from files of the source tree.\n")
string(APPEND text "#pragma once\n")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET names ${i} name)
  list(GET files ${i} file)
  file(READ ${file} bytes HEX)
  if(bytes STREQUAL "")
    message(FATAL_ERROR "EmbedText: ${file} is empty")
  endif()
  string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${bytes}")
  # Sixteen bytes to a line (the regular expressions of CMake know no {16}).
  string(REPEAT "'\\\\x..'," 16 sixteen)
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
  get_filename_component(file_name ${file} NAME)
  string(APPEND text "\n// ${file_name}\ninline constexpr char ${name}[] = {\n    ${bytes}};\n")
endforeach()

# Written only when it changed, so that nothing that includes it is rebuilt
# for nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
