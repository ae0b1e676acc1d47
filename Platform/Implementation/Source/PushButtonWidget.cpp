/*
 * Return and Enter are passed on unhandled, so the button never presses itself on them, and it
 * never takes focus by click or Tab.
 */
#include "PushButtonWidget.h"

#include <QKeyEvent>

namespace plat {

PushButtonWidget::PushButtonWidget(const QString& title) : QPushButton(title)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
}

void PushButtonWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace plat
