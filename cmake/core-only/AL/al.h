// Put first on the include path of the layers that link only the host engine's core.
#error "a layer below the game includes a sound header"
