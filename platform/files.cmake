# File-system helpers (no Qt): library kestrune_platform_files.
