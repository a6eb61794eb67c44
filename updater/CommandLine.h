#pragma once

#include <QString>
#include <QStringList>

// Splits a command-line text into its arguments: white space separates them, double quotes
// group (and may start in the middle of an argument), a backslash takes the next character
// literally. Empty arguments are never produced.
QStringList SplitCommandLine(const QString& commandLine);
