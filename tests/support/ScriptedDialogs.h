#pragma once
// A dialog service for tests: records every request and answers from a queue
// (or with a default answer when the queue is empty).
#include "platform/ui/MessageService.h"
#include <QList>
#include <deque>
#include <mutex>

namespace hvtest {

class ScriptedDialogs : public hv::DialogService {
public:
    hv::DialogAnswer ask(const hv::DialogRequest &req) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        shown.append(req);
        if (!m_answers.empty()) {
            hv::DialogAnswer a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return defaultAnswer;
    }
    // Queue the next answers.
    void answer(int result) { hv::DialogAnswer a; a.result = result; push(a); }
    void answerText(const QString &text, int result = mrOk) { hv::DialogAnswer a; a.result = result; a.text = text; push(a); }
    void answerFiles(const QStringList &files, int filterIndex = 1) {
        hv::DialogAnswer a; a.result = files.isEmpty() ? mrCancel : mrOk; a.files = files; a.filterIndex = filterIndex; push(a);
    }
    void push(const hv::DialogAnswer &a) { std::lock_guard<std::mutex> lock(m_mutex); m_answers.push_back(a); }

    QStringList texts() const { QStringList t; for (const auto &r : shown) t << r.text; return t; }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<hv::DialogRequest> shown;
    hv::DialogAnswer defaultAnswer; // mrOk, no text, no files
private:
    std::mutex m_mutex;
    std::deque<hv::DialogAnswer> m_answers;
};

// The script installed for the current test (fresh for every test).
ScriptedDialogs &dialogs();

} // namespace hvtest
