# The game: one folder per subsystem, all on top of the engine layer.
breakstack_library(breakstack_game
  DIRS foundation player levels flow modes actors ui city audio devtools
  LIBS breakstack_engine)
