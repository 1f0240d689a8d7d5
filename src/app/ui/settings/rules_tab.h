#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace tolvane {

class InputChrome;
class StateStore;

// The rules tab: how website rules match, and the two texts of the block wall, stored as typed on every
// keystroke (cut to the length the browser extension can carry).
class RulesTab : public QWidget {
    Q_OBJECT
public:
    explicit RulesTab(StateStore& store, QWidget* parent = nullptr);

    void refresh();

private:
    void titleEdited(const QString& text);
    void subtitleEdited();

    StateStore& m_store;
    InputChrome* m_title;
    QPlainTextEdit* m_subtitle;
    bool m_showingStored = false;
};

// The frame of the wall subtitle's editor: `bg` with a 1 px `border`, the editor inside it.
class TextEditorFrame : public QWidget {
    Q_OBJECT
public:
    explicit TextEditorFrame(QPlainTextEdit* editor, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editor draws no background of its own and its text in `fg`.
    void applyColors();
    // As high as the text, at least 68 px; longer texts scroll.
    void fitHeight();

    QPlainTextEdit* m_editor;
};

} // namespace tolvane
