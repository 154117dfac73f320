// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/MessageData.h"

#include "app/SettingsStore.h"
#include "sip/AnonymousFrom.h"
#include "sip/EngineState.h"

#include <cstdlib>

namespace tallux {

MessageData::MessageData() {
    pjsua_msg_data_init(&m_data);
}

// Headers live in the pool, so the object must outlive the stack call that is given get().
MessageData::~MessageData() {
    if (m_pool)
        pj_pool_release(m_pool);
}

// A pj_str_t owns nothing; std::list never moves its elements, so earlier pointers stay valid as
// texts are added.
pj_str_t MessageData::keep(const QString& text) {
    m_texts.push_back(text.toUtf8());
    return pj_str(m_texts.back().data());
}

void MessageData::addHeader(const QString& name, const QString& value) {
    if (!m_pool) {
        m_pool = pjsua_pool_create("corv_msg_data", 256, 256);
        // Without a pool no request can carry its headers; nothing sane is left to do.
        if (!m_pool)
            std::exit(1);
    }
    pj_str_t hname = keep(name);
    pj_str_t hvalue = keep(value);
    auto* header = pjsip_generic_string_hdr_create(m_pool, &hname, &hvalue);
    pj_list_push_back(&m_data.hdr_list, header);
}

void MessageData::setBody(const QString& contentType, const QString& body) {
    m_data.content_type = keep(contentType);
    m_data.msg_body = keep(body);
}

void prepareMessageData(pjsua_acc_id accountId, MessageData& data) {
    const SettingsStore& store = settingsStore();
    const EngineState& state = engineState();
    QString hideCID;
    if (accountId >= 0 && accountId == state.mainAccountId)
        hideCID = store.account.hideCID;
    else if (accountId >= 0 && accountId == state.localAccountId)
        hideCID = store.localAccount.hideCID;
    if (hideCID.isEmpty())
        return;
    data.addHeader(QStringLiteral("Privacy"), QStringLiteral("id"));
    if (hideCID == QLatin1String("hard"))
        data.addHeader(QString::fromLatin1(kAnonymousMarker), QStringLiteral("1"));
}

} // namespace tallux
