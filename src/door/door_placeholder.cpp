// Replaced by the door host sources.
