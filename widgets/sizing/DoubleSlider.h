#pragma once

#include <QSlider>

// A horizontal slider whose integer position counts tenths of the value it stands for.
class DoubleSlider : public QSlider {
    Q_OBJECT

public:
    explicit DoubleSlider(QWidget* parent = nullptr);

signals:
    void doubleValueChanged(double value);

public slots:
    void notifyValueChanged(int value);
    // Moves the slider to the tenth at or toward zero from `value`.
    void notifyValueChanged(double value);
};
