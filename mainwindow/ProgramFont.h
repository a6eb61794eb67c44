#pragma once

#include <QFont>
#include <QList>

// The program's font: "MS Shell Dlg 2", the Windows dialog font (Tahoma) for which the windows'
// fixed places were drawn. Elsewhere a font of about its width stands in. Usable before the
// application object exists.
QFont ProgramFont();

// Where the system has no Tahoma, registers the stand-in with Tahoma's metrics that the platform
// knows of, so that ProgramFont() resolves to it. Needs the application object. Returns the ids
// of the registered fonts: none when the system has Tahoma or the stand-in is not installed,
// in which case the next stand-in of ProgramFont() serves.
QList<int> RegisterDialogFontStandIn();
