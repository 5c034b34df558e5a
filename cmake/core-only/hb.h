// Put first on the include path of the layers that link only the host engine's core.
#error "a layer below the graphics one includes a window, GL, font or image header"
