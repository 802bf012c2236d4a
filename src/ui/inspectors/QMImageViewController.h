#pragma once

#include <memory>

#include "ui/inspectors/QMLibraryItemEditor.h"

class QLabel;
class QMAlert;
class QMImage;
class QMImageView;

// Edits one library image in a popover: its name and its bitmaps for 1×, 2× and 3× displays,
// one well each (the well's tag is its scale). A bitmap whose size in points differs from the
// other scales' is refused with an alert, as is a file that cannot be decoded; the item keeps
// what it had. Clearing a well removes that scale's bitmap.
class QMImageViewController : public QMLibraryItemEditor {
public:
    QMImageViewController(QMObjectController *imageController, QMDocument *document, QWidget *popoverParent);
    ~QMImageViewController() override;

    void popoverWillShow() override;

    void updateImageWells();
    QString toolTipForSelectedImageWithScale(int scale) const;
    // The wells' action: the well's bitmap (or its file) for its scale, or none when cleared.
    void setImageWithScale(QMImageView *well);
    void interfaceItemsWillBeEnabled(bool enabled);

    QMImageView *imageWell(int scale) const { return m_wells[scale - 1]; }
    QLineEdit *nameTextField() const { return m_nameField; }
    // The alert on show, null when none.
    QMAlert *alert() const { return m_alert.get(); }

private:
    void showAlert(const QString &message, const QString &informative);

    QLineEdit *m_nameField;
    QMImageView *m_wells[3];
    QLabel *m_emptyCaptions[3];
    std::unique_ptr<QMAlert> m_alert;
};
