#pragma once

#include <QWidget>

namespace tolvane {

// A key of a keyboard shortcut drawn as a small cap whose outline reaches 1 px below it, which gives it a
// heavier lower edge.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    explicit KeyCap(const QString& key, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
};

} // namespace tolvane
