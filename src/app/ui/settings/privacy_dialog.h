#pragma once

#include <functional>

#include <QWidget>

namespace tolvane {

// The dialog with the privacy statement; its button calls the close handler.
class PrivacyDialog : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyDialog(std::function<void()> onClose, QWidget* parent = nullptr);

    static QString statement();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
