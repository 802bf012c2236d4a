/*
 * Builds one device cell as picture, name and button side by side; the widgets start without
 * content.
 */
#include "preview/devices/QMWyrdlinkTableRowView.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QMWyrdlinkTableRowView::QMWyrdlinkTableRowView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    // The height equals QMWyrdlinkDataSource::kRowHeight, and the layout has no vertical margins,
    // so the picture fills the row exactly.
    m_imageView->setFixedSize(34, 39);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    // The name comes from the network: never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    // A click toggles the checked state, which didSelectService reads as the wanted one: checked
    // connects, unchecked disconnects.
    m_button->setCheckable(true);
    layout->addWidget(m_imageView);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_button);
}
