# Drawing part of kestrune_platform.
