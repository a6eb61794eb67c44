#pragma once

#include <QString>

class QUrl;

// Opens a web link in the desktop's browser; a link of another scheme could start anything,
// so only http and https leave the program.
void OpenWebLink(const QUrl& url);

// What a link text of a label asks for: "Open " + URL opens the URL, "Copy " + text copies
// the text; anything else does nothing.
void FollowLinkText(const QString& linkText);
