# Qt widgets part of kestrune_platform.
