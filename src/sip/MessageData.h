// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Message data of every outgoing INVITE and INFO: the caller-ID privacy
// headers of the account, and extra headers that live as long as the record.
#include <QByteArray>
#include <QString>

#include <pjsua-lib/pjsua.h>

#include <list>

namespace tallux {

class MessageData {
public:
    MessageData();
    ~MessageData();
    MessageData(const MessageData&) = delete;
    MessageData& operator=(const MessageData&) = delete;

    void addHeader(const QString& name, const QString& value);
    void setBody(const QString& contentType, const QString& body);
    pjsua_msg_data* get() { return &m_data; }

private:
    pj_str_t keep(const QString& text);

    pjsua_msg_data m_data;
    pj_pool_t* m_pool = nullptr;
    std::list<QByteArray> m_texts;
};

// Initialises the record and adds "Privacy: id" when the account's hideCID is
// set; "hard" also sends the anonymous From.
void prepareMessageData(pjsua_acc_id accountId, MessageData& data);

// The anonymous From of hideCID "hard".
inline const QString kAnonymousFrom =
    QStringLiteral("\"Anonymous\" <sip:anonymous@anonymous.invalid>");

} // namespace tallux
