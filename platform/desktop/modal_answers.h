// Answers the modal windows of an unattended run (a macro, or a run without a
// display): every message box, modal dialog and drop-down dialog (a finder) that opens is answered from
// inside its own loop with the next queued answer, or, when none is queued,
// with its default button (a dialog with Escape).  Each window, its text and
// the answer are written to the output, and an answer taken by default says
// so.  The windows are the real ones (the platform message service shows
// them), so every check and event behind them runs as for a user.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace kv::desk {

class ModalAnswers : public QObject {
    Q_OBJECT
public:
    // out receives one line per window answered.
    explicit ModalAnswers(std::function<void(const QString&)> out, QObject* parent = nullptr);
    ~ModalAnswers() override;

    // A button by its name ("Yes", "no", "OK", "Cancel", ...); NoButton when unknown.
    static QMessageBox::StandardButton buttonByName(const QString& name);
    static QString buttonName(QMessageBox::StandardButton button);
    static QStringList buttonNames();

    void queue(QMessageBox::StandardButton button) { answers_.push_back(button); }
    int pending() const { return static_cast<int>(answers_.size()); }
    // A problem met while answering (an answer the window does not offer);
    // empty when none.  Cleared by taking it.
    QString takeProblem();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(QWidget* window);
    void answerBox(QMessageBox* box);
    std::function<void(const QString&)> out_;
    std::deque<QMessageBox::StandardButton> answers_;
    QString problem_;
};

}  // namespace kv::desk
