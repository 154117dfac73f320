// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/Codecs.h"

#include "app/SettingsStore.h"
#include "sip/EngineConfig.h"
#include "sip/EngineLog.h"

#include <pjmedia-codec.h>
#include <pjmedia.h>
#include <pjsua-lib/pjsua.h>

namespace tallux {

namespace {

// The first id in the list gets this value and each later one gets one less.
constexpr int kHighestPriority = 128;

QString idOf(const pjmedia_codec_info& info) {
    char id[64];
    return QString::fromUtf8(pjmedia_codec_info_to_id(&info, id, sizeof id));
}

// A media endpoint of our own registers the same codecs the stack's would.
// Its codec factories are process-wide, so this runs only while the stack
// is not initialised; destroying the endpoint unregisters them again.
QStringList askMediaEndpoint() {
    // Stays empty when any step below fails; stackCodecIds() then asks again on its next call.
    QStringList ids;
    // Nothing of this goes to the console (or the log, which is not open yet).
    const int logLevel = pj_log_get_level();
    // The log level is process-wide, so every way out of this function has to put the old one
    // back.
    pj_log_set_level(0);
    if (pj_init() != PJ_SUCCESS) {
        pj_log_set_level(logLevel);
        return ids;
    }
    pj_caching_pool pool;
    pj_caching_pool_init(&pool, nullptr, 0);
    pjmedia_endpt* endpoint = nullptr;
    if (pjmedia_endpt_create2(&pool.factory, nullptr, 0, &endpoint) == PJ_SUCCESS) {
        if (pjmedia_codec_register_audio_codecs(endpoint, nullptr) == PJ_SUCCESS) {
            pjmedia_codec_info infos[PJMEDIA_CODEC_MGR_MAX_CODECS];
            // Goes in as the room in the array and comes back as the number of codecs filled in.
            unsigned count = PJ_ARRAY_SIZE(infos);
            if (pjmedia_codec_mgr_enum_codecs(pjmedia_endpt_get_codec_mgr(endpoint), &count, infos,
                                              nullptr) == PJ_SUCCESS)
                for (unsigned i = 0; i < count; ++i)
                    ids << idOf(infos[i]);
        }
        // Teardown runs in reverse order of creation: the endpoint takes its memory from the pool
        // factory, and pj_shutdown() balances the pj_init() above.
        pjmedia_endpt_destroy(endpoint);
    }
    pj_caching_pool_destroy(&pool);
    pj_shutdown();
    pj_log_set_level(logLevel);
    return ids;
}

// The codec ids are pj_str_t values with a length and no promised terminator, so the length is
// passed along.
QStringList askStack() {
    QStringList ids;
    pjsua_codec_info infos[PJMEDIA_CODEC_MGR_MAX_CODECS];
    unsigned count = PJ_ARRAY_SIZE(infos);
    if (pjsua_enum_codecs(infos, &count) == PJ_SUCCESS)
        for (unsigned i = 0; i < count; ++i)
            ids << QString::fromUtf8(infos[i].codec_id.ptr, int(infos[i].codec_id.slen));
    return ids;
}

} // namespace

// Only a non-empty answer is kept. The returned reference is to a static list and stays valid for
// the whole run.
const QStringList& stackCodecIds() {
    static QStringList ids;
    if (ids.isEmpty())
        ids = pjsua_get_state() == PJSUA_STATE_NULL ? askMediaEndpoint() : askStack();
    return ids;
}

QString engineCodecList() {
    return effectiveCodecList(settingsStore().audioCodecs, stackCodecIds());
}

// First disables every codec, then raises the listed ones, so a codec dropped from the list cannot
// keep an earlier priority.
void applyCodecPriorities() {
    logInfo(QStringLiteral("Set audio codecs"));
    const QString codecs = engineCodecList();
    pjsua_codec_info infos[PJMEDIA_CODEC_MGR_MAX_CODECS];
    unsigned count = PJ_ARRAY_SIZE(infos);
    if (pjsua_enum_codecs(infos, &count) == PJ_SUCCESS) {
        for (unsigned i = 0; i < count; ++i)
            pjsua_codec_set_priority(&infos[i].codec_id, PJMEDIA_CODEC_PRIO_DISABLED);
    }
    int priority = kHighestPriority;
    // The priority follows the position in the list. With three ids of which the second is unknown
    // to the stack, the first gets 128, the second uses up 127 without effect and the third gets
    // 126.
    for (const QString& id : codecs.split(u' ', Qt::SkipEmptyParts)) {
        if (priority <= PJMEDIA_CODEC_PRIO_DISABLED)
            break; // more ids than priorities
        if (isCodecId(id)) {
            // pj_str() only points at the bytes, so this array must outlive the calls that use the
            // codec name.
            QByteArray name = id.toUtf8();
            pj_str_t codec = pj_str(name.data());
            pjmedia_codec_param param;
            if (pjsua_codec_get_param(&codec, &param) == PJ_SUCCESS)
                pjsua_codec_set_priority(&codec, pj_uint8_t(priority));
        }
        --priority;
    }
}

} // namespace tallux
