/*
 * Builds a push button's style sheet from one of two base rules, chosen by the on flag, followed
 * by the shared hover and pressed rules.
 */
#include "widgets/controls/ToggleButtonStyle.h"

#include <QString>

namespace {

const QString kOnStyle = QStringLiteral(
    "QPushButton { border: 1px solid #8f8f91; border-radius: 3px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #E5F4FC, stop: 1 #6DB6DD); }");
const QString kOffStyle = QStringLiteral(
    "QPushButton { border: 1px solid #8f8f91; border-radius: 3px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #F0F0F0, stop: 1 #CFCFCF); }");
const QString kStateStyles = QStringLiteral(
    "QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
    " stop: 0 #EAF6FD, stop: 1 #A7D9F5); }"
    "QPushButton:pressed { border: 2px solid #8f8f91; background-color: qlineargradient(x1: 0, y1: 0,"
    " x2: 0, y2: 1, stop: 0 #E5F4FC, stop: 1 #6DB6DD); }");

} // namespace

QString ToggleButtonStyle(bool on)
{
    // The shared state rules follow either base rule, so buttons that are on and off hover and
    // press alike.
    return (on ? kOnStyle : kOffStyle) + kStateStyles;
}
