#pragma once

#include <string>
#include <string_view>

// The door of the services library to the phone itself.
class ZelkorNative {
public:
    // Opens the store's rating page; the text is empty.
    static constexpr int ZN_SHOWRATE = 106;

    // Sends through ZelkorAdsInstance's bridge and returns its answer. Without a bridge object the command is
    // dropped with a warning and the answer is empty.
    static std::string invokeNative(int type, std::string_view msg);
};
