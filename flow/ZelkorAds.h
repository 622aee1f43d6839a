#pragma once

#include <string>
#include <string_view>

// The analytics door of the services library.
class ZelkorAds {
public:
    // A named event; the text is the event name ("av_revieve", "av_gold", "star3", "click_city_2").
    static constexpr int ZA_ADD_UM_EVENT = 109;
    // Level start, loss and win; the text is "level" followed by the level's number.
    static constexpr int ZA_START_UM_LEVEL = 110;
    static constexpr int ZA_FAIL_UM_LEVEL = 111;
    static constexpr int ZA_END_UM_LEVEL = 112;

    // Sends through ZelkorAdsInstance's bridge and returns its answer. Without a bridge object the command is
    // dropped with a warning and the answer is empty.
    static std::string invokeAds(int type, std::string_view msg);
};
