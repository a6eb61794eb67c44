#pragma once

class QString;

// The style sheet of a push button that toggles a filter: a blue gradient while on, grey
// while off, with the same hover and pressed looks either way.
QString ToggleButtonStyle(bool on);
