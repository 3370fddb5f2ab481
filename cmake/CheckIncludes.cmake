# Fails when a file includes a header its layer may not use, so that the
# layering is kept by the build rather than by discipline. Run by the
# check_includes target of every build:
#   cmake -DSOURCE_DIR=<project root> -P CheckIncludes.cmake
#
# Each folder may include the project headers of the folders it lists (and
# a header beside the file, named without a folder); a project header is
# one whose first folder is one of the project's, whether it is written in
# quotes or in angle brackets. Only platform/ and its tests include Qt,
# however its headers are written (<QString>, <QtCore/QString>). Private
# headers of the platform layer (platform/private/, platform/testing/private/)
# are the layer's own; its test seams (platform/testing/) are for tests and
# benchmarks only.

cmake_minimum_required(VERSION 3.25)

set(allowed_core "core")
set(allowed_robot "robot;core")
set(allowed_csv "csv")
set(allowed_palette "palette")
set(allowed_cli "cli")
set(allowed_files "files;core;csv")
set(allowed_platform "platform")
set(allowed_render "render;core;palette;platform")
set(allowed_app "app;cli;core;robot;render;files;platform;kestrune")
set(allowed_runner "runner;cli;core;palette;robot;files;kestrune")
set(allowed_tests "tests;cli;core;robot;csv;palette;files;platform;render;app;runner;kestrune")
set(allowed_bench "bench;tests;cli;core;robot;csv;palette;files;platform;render;app;runner;kestrune")
set(allowed_fuzz "fuzz;tests;core;csv;files;runner")

# The project's own first folders: the code's, and the generated kestrune/.
set(project_folders core robot csv palette cli files platform render app runner tests bench fuzz)
set(project_tops ${project_folders} kestrune)

set(failures "")
foreach(folder IN LISTS project_folders)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      if(line MATCHES "include[ \t]*<(Q[A-Za-z]*|Qt[A-Za-z]*/.*|qt[a-z]*/.*)>")
        if(NOT source MATCHES "^(platform|tests/platform)/")
          list(APPEND failures "${source}: Qt is included only in platform/: <${header}>")
        endif()
        continue()
      endif()
      if(NOT header MATCHES "/")
        continue()
      endif()
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(line MATCHES "include[ \t]*\"")
        set(spelt "\"${header}\"")
      elseif(top IN_LIST project_tops)
        set(spelt "<${header}>")
      else()
        continue()
      endif()
      if(NOT top IN_LIST allowed_${folder})
        list(APPEND failures "${source}: ${folder}/ may not include ${spelt}")
      elseif(header MATCHES "^platform/(testing/)?private/" AND NOT source MATCHES "^(platform/|tests/platform/)")
        list(APPEND failures "${source}: ${spelt} is private to platform/")
      elseif(header MATCHES "^platform/testing/" AND NOT folder MATCHES "^(platform|tests|bench)$")
        list(APPEND failures "${source}: the test seams ${spelt} are for tests and benchmarks")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that cross the layers:\n  ${text}")
endif()
