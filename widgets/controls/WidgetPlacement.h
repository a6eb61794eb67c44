#pragma once

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRect>
#include <QString>

// The window and its small dialogs place every control at a fixed spot.

// Amounts in chips the form accepts: stacks, bets and pots.
constexpr double kMaxAmount = 200.0;

// A new control of `parent` at a fixed place; the name lets tests and style sheets find it.
template <typename Control>
Control* Place(QWidget* parent, const QRect& geometry, const QString& name = QString())
{
    auto* control = new Control(parent);
    control->setGeometry(geometry);
    control->setObjectName(name);
    return control;
}

template <typename Control>
Control* PlaceWithText(QWidget* parent, const QString& text, const QRect& geometry,
                       const QString& name = QString())
{
    auto* control = Place<Control>(parent, geometry, name);
    control->setText(text);
    return control;
}

// A centred box for an amount of chips, in half-chip steps.
inline QDoubleSpinBox* PlaceAmountBox(QWidget* parent, double value, const QRect& geometry,
                                      const QString& name = QString())
{
    auto* box = Place<QDoubleSpinBox>(parent, geometry, name);
    box->setRange(0.0, kMaxAmount);
    box->setSingleStep(0.5);
    box->setValue(value);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// A fixed-size dialog without parent or context-help button; its opener releases it.
inline QDialog* SmallDialog(const QString& title, int width, int height)
{
    auto* dialog = new QDialog;
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowTitle(title);
    dialog->setFixedSize(width, height);
    return dialog;
}

// "Ok" accepts the dialog, "Cancel" rejects it; returns "Ok", which some dialogs enable only
// for a complete input.
inline QPushButton* PlaceOkCancel(QDialog* dialog, const QRect& ok, const QRect& cancel)
{
    auto* okButton = PlaceWithText<QPushButton>(dialog, QStringLiteral("Ok"), ok);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(PlaceWithText<QPushButton>(dialog, QStringLiteral("Cancel"), cancel), &QPushButton::clicked,
                     dialog, &QDialog::reject);
    return okButton;
}
