# Drawing part of kestrune_platform: the 2D drawing interfaces on QPainter and
# their test seams.
if(NOT TARGET kestrune_platform)
  # The widgets part normally creates the library first.
  add_library(kestrune_platform STATIC)
  target_include_directories(kestrune_platform PUBLIC ${PROJECT_SOURCE_DIR})
  kestrune_strict_warnings(kestrune_platform)
endif()
target_sources(kestrune_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/d2d1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2d_testing.cpp)
target_link_libraries(kestrune_platform PRIVATE Qt6::Gui Qt6::Widgets)
