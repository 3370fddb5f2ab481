# Drawing part of kestrune_platform: the 2D drawing interfaces on QPainter and
# their test seams.
target_sources(kestrune_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/d2d1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d2d_testing.cpp)
target_link_libraries(kestrune_platform PRIVATE Qt6::Gui Qt6::Widgets)
