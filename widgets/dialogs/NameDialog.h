#pragma once

#include <QString>

#include <optional>

// The small modal dialog that asks for a name a server or a folder will carry: a label, a
// line edit that takes only letters, digits, "_" and "-", "Ok" and "Cancel". The text the
// user accepted (possibly empty), or nothing when the user cancelled or closed it.
std::optional<QString> AskPlainName(const QString& title, const QString& label, const QString& initial = QString());
