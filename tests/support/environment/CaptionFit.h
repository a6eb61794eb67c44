#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>

// Whether the captions of labels, buttons and headers fit the places they were given, measured
// in each widget's own font and style the way the style lays the caption out.
namespace CaptionFit {

// The style option a widget paints with; initStyleOption is protected in Qt 5, and a member
// pointer taken through a subclass reaches it.
template <typename Option, typename Widget>
Option StyleOptionOf(const Widget& widget)
{
    struct Access : Widget {
        using Widget::initStyleOption;
    };
    Option option;
    (widget.*(&Access::initStyleOption))(&option);
    return option;
}

// Room for a caption and the room it needs, in pixels.
struct Fit {
    QSize room;
    QSize needed;
    bool fits() const { return needed.width() <= room.width() && needed.height() <= room.height(); }
};

// Spaces after a caption that starts at the left edge show nothing when they pass the right one.
inline QSize TextSize(const QWidget& widget, QString text, Qt::Alignment alignment = Qt::AlignCenter)
{
    if (QStyle::visualAlignment(widget.layoutDirection(), alignment) & Qt::AlignLeft) {
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    return widget.fontMetrics().size(Qt::TextShowMnemonic, text);
}

inline Fit LabelFit(const QLabel& label)
{
    const int margin = label.margin();
    QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0)
        room.setWidth(room.width() - indent);
    if (label.wordWrap())
        return {label.size(), {0, label.heightForWidth(label.width())}};
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return {room.size(), TextSize(label, label.text(), label.alignment())};
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    return {room.size(), {int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height()))}};
}

inline Fit ButtonFit(const QAbstractButton& button)
{
    const QStyle& style = *button.style();
    QRect room = button.contentsRect();
    Qt::Alignment alignment = Qt::AlignCenter;
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        const auto option = StyleOptionOf<QStyleOptionButton>(*push);
        room = style.subElementRect(QStyle::SE_PushButtonContents, &option, push);
        if (option.features & QStyleOptionButton::HasMenu)
            room.setWidth(room.width() - style.pixelMetric(QStyle::PM_MenuButtonIndicator, &option, push));
    } else if (const auto* tool = qobject_cast<const QToolButton*>(&button)) {
        // The caption shares the button part, inside its frame, with no arrow of the menu.
        const auto option = StyleOptionOf<QStyleOptionToolButton>(*tool);
        const int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, tool);
        room = style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, tool)
                   .adjusted(frame, frame, -frame, -frame);
    } else if (const auto* check = qobject_cast<const QCheckBox*>(&button)) {
        const auto option = StyleOptionOf<QStyleOptionButton>(*check);
        room = style.subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        alignment = Qt::AlignLeft;
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(&button)) {
        const auto option = StyleOptionOf<QStyleOptionButton>(*radio);
        room = style.subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        alignment = Qt::AlignLeft;
    }
    return {room.size(), TextSize(button, button.text(), alignment)};
}

// A section as the header draws it when it shows no sort arrow.
inline Fit HeaderSectionFit(const QHeaderView& header, int section)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = header.orientation();
    option.section = section;
    option.text = header.model()->headerData(section, header.orientation()).toString();
    option.rect = header.orientation() == Qt::Horizontal
        ? QRect(header.sectionViewportPosition(section), 0, header.sectionSize(section), header.height())
        : QRect(0, header.sectionViewportPosition(section), header.width(), header.sectionSize(section));
    const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    return {room.size(), TextSize(header, option.text)};
}

inline Fit GroupBoxTitleFit(const QGroupBox& group)
{
    const auto option = StyleOptionOf<QStyleOptionGroupBox>(group);
    const QRect title =
        group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    // The style sizes the title to its text; the room is what the group box leaves right of it.
    return {{group.width() - title.left(), title.height()}, TextSize(group, group.title())};
}

inline bool ManagedBy(const QLayout& layout, const QWidget& widget)
{
    // Until itemAt runs out: the main window's layout has no count.
    for (int k = 0; QLayoutItem* item = layout.itemAt(k); ++k) {
        if (item->widget() == &widget || (item->layout() && ManagedBy(*item->layout(), widget)))
            return true;
    }
    return false;
}

// A hidden widget keeps its own place unless a layout gives its place to others.
inline bool HoldsItsPlace(const QWidget& widget)
{
    const QWidget* parent = widget.parentWidget();
    return widget.isVisibleTo(widget.window()) || !parent || !parent->layout()
        || !ManagedBy(*parent->layout(), widget);
}

inline QString Describe(const QWidget& widget, const QString& caption, const Fit& fit)
{
    const QString name = widget.objectName().isEmpty() ? QString() : QLatin1Char(' ') + widget.objectName();
    return QStringLiteral("%1%2 in \"%3\": \"%4\" needs %5x%6, has %7x%8")
        .arg(QLatin1String(widget.metaObject()->className()), name, widget.window()->windowTitle(), caption)
        .arg(fit.needed.width())
        .arg(fit.needed.height())
        .arg(fit.room.width())
        .arg(fit.room.height());
}

// Each caption of `widget` that does not fit, described for a test message.
inline void AddClippedCaptions(const QWidget& widget, QStringList& clipped)
{
    const auto check = [&](const QString& caption, const Fit& fit) {
        if (!caption.isEmpty() && !fit.fits())
            clipped << Describe(widget, caption, fit);
    };
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        check(label->text(), LabelFit(*label));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        check(button->text(), ButtonFit(*button));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        check(group->title(), GroupBoxTitleFit(*group));
    } else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
        if (!header->model() || !header->isVisibleTo(header->window()))
            return;
        for (int section = 0; section < header->count(); ++section) {
            if (!header->isSectionHidden(section))
                check(header->model()->headerData(section, header->orientation()).toString(),
                      HeaderSectionFit(*header, section));
        }
    }
}

// Every caption under `root` (root included) that its widget cuts, described for a test message.
// Hidden widgets count where they keep their place, since a command may show them.
inline QStringList ClippedCaptions(QWidget& root)
{
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (widget->isWindow() && widget->layout())
            widget->layout()->activate();
    }
    QStringList clipped;
    for (const QWidget* widget : widgets) {
        if (HoldsItsPlace(*widget))
            AddClippedCaptions(*widget, clipped);
    }
    return clipped;
}

} // namespace CaptionFit
