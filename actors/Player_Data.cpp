/*
 * Publishes the holder that woke last, and withdraws only that one.
 */
#include "actors/Player_Data.h"

void Player_Data::Awake() { instance = this; }

void Player_Data::OnDestroy() {
    if (instance == this) instance = nullptr;
}
