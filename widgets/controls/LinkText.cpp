/*
 * Acts on the link texts of labels: the word before the first space picks the action, and
 * everything after it is the argument.
 */
#include "widgets/controls/LinkText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>

void OpenWebLink(const QUrl& url)
{
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void FollowLinkText(const QString& linkText)
{
    // For "Copy a b" this is "a b".
    const QString text = linkText.section(QLatin1Char(' '), 1);
    if (linkText.startsWith(QLatin1String("Open ")))
        OpenWebLink(QUrl(text));
    else if (linkText.startsWith(QLatin1String("Copy ")))
        QApplication::clipboard()->setText(text);
}
