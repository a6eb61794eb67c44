#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// A menu as text: one line per entry ("text = data"), submenus indented below their title.
inline void DescribeMenu(const QMenu* menu, const QString& indent, QStringList& lines)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            lines << indent + submenu->title() + QStringLiteral("/");
            DescribeMenu(submenu, indent + QStringLiteral("  "), lines);
        } else {
            lines << indent + action->text() + QStringLiteral(" = ") + action->data().toString();
        }
    }
}

inline QStringList DescribeMenu(const QMenu* menu)
{
    QStringList lines;
    if (menu)
        DescribeMenu(menu, QString(), lines);
    return lines;
}
