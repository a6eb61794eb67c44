#include "analysis/RightClickKeepsSelection.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>

namespace {

// Swallows the viewport's right-button clicks before the view selects with them; the context
// menu event that the click raises is a separate event and passes.
class RightClickFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

void KeepSelectionOnRightClick(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new RightClickFilter(view));
}
