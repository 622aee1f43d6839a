#pragma once

// Where the game is: on the menu or a settlement card, in a level, or in the city (where the sky update stops).
enum class GameState { None = 0, Gaming = 1, Pause = 2 };
