# File-system helpers (no Qt): library kestrune_platform_files.
add_library(kestrune_platform_files STATIC file_sync.cpp)
target_include_directories(kestrune_platform_files PUBLIC ${PROJECT_SOURCE_DIR})
kestrune_strict_warnings(kestrune_platform_files)
