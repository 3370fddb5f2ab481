# Qt widgets part of kestrune_platform: application, dialogs, controls,
# timers, message boxes, file dialogs, icons and resources.
target_sources(kestrune_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winapp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wnd.cpp)
target_link_libraries(kestrune_platform PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)

# The program entry, linked only by the executable.
add_library(kestrune_platform_main STATIC ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
kestrune_strict_warnings(kestrune_platform_main)
target_link_libraries(kestrune_platform_main PUBLIC kestrune_platform PRIVATE Qt6::Widgets)
