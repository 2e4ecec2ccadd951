// One feed record: the channel (the head of the list) or one item, with the
// texts the balloon shows. Records form a singly linked list owned from the
// head; index 1 title, 2 description, 3 link, 4 publication date, 5 the text
// of an "animationset" element (0 and 6 are never filled). Texts are code
// page 932.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace plimbo {

class MyRSS {
  public:
    static constexpr int kFieldCount = 7;
    static constexpr int kTitle = 1;
    static constexpr int kDescription = 2;
    static constexpr int kLink = 3;
    static constexpr int kPublicationDate = 4;
    static constexpr int kAnimationSet = 5;

    MyRSS() = default;
    // Deletes the records after this one without recursion, so a feed of a
    // million items cannot exhaust the stack.
    virtual ~MyRSS();
    MyRSS(const MyRSS&) = delete;
    MyRSS& operator=(const MyRSS&) = delete;

    std::array<std::string, kFieldCount> fields;
    int currentField = 0;  // the field character data goes to; 0: none
    std::unique_ptr<MyRSS> next;
};

}  // namespace plimbo
