#pragma once

#include <QWidget>

namespace tolvane {

class MotionValue;
class StateStore;
class TextLabel;

// The session's state: a dot (with a halo while a session is active) and its label, in a pill.
class SessionPill final : public QWidget {
    Q_OBJECT

public:
    explicit SessionPill(QWidget* parent = nullptr);

    void setState(const QString& text, bool active);
    QString text() const { return m_text; }
    bool isActive() const { return m_activeFlag; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_activeFlag = false;
    MotionValue* m_active;
};

// The red notice that website blocking is not in force; its text is cut at the end when room runs out.
class ErrorPill final : public QWidget {
    Q_OBJECT

public:
    explicit ErrorPill(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The window's bottom strip: the session pill, the hosts-write failure and the settings shortcut.
class StatusBar final : public QWidget {
    Q_OBJECT

public:
    explicit StatusBar(StateStore& store, QWidget* parent = nullptr);

    SessionPill* sessionPill() const { return m_session; }
    ErrorPill* errorPill() const { return m_error; }
    TextLabel* hint() const { return m_hint; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateStore& m_store;
    SessionPill* m_session;
    ErrorPill* m_error;
    TextLabel* m_hint;
};

} // namespace tolvane
