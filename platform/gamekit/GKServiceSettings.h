// What the game-services kit simulates. By default nothing: a device with no
// signed-in player. With a local player it answers as the service would for
// that player, from the players, boards and descriptions given here; it
// talks to no real service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIImage;

struct GKSimulatedPlayer {
    std::string alias;
    std::string playerID;
    std::shared_ptr<UIImage> photo;  // none: the player has no photo
};

struct GKSimulatedScore {
    std::string playerID;
    int64_t value = 0;
    double date = 0;  // seconds since 1970
};

struct GKSimulatedLeaderboard {
    std::string identifier;
    std::string title;
    std::vector<GKSimulatedScore> scores;
};

struct GKSimulatedAchievementDescription {
    std::string identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    long maximumPoints = 0;
    std::shared_ptr<UIImage> image;  // none: its image load fails
};

struct GKServiceSettings {
    // False: the device has no player, whatever else is set.
    bool hasLocalPlayer = false;
    // The player signs in on the kit's sign-in screen first.
    bool asksToSignIn = false;
    bool underage = false;
    GKSimulatedPlayer localPlayer;
    std::vector<GKSimulatedPlayer> friends;
    // Players the service knows who are not friends.
    std::vector<GKSimulatedPlayer> others;
    std::vector<GKSimulatedLeaderboard> leaderboards;
    std::vector<GKSimulatedAchievementDescription> achievementDescriptions;

    // A small service of players, a board and two descriptions, the same
    // every time (dates are fixed, in late 2026).
    static GKServiceSettings sample();
    // The setting VELORA_GAMEKIT: "signed-in" gives the sample with its player
    // signed in, "sign-in" the sample behind the sign-in screen; unset or
    // anything else, no player.
    static GKServiceSettings fromEnvironment();
};
