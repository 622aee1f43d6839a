// The desktop links stb_image from Debian's libstb; the browser build compiles it here, for PNG files only
// (the asset folder holds no other kind of picture).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb_image.h>
