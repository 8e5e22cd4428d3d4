#pragma once

// What a screen reader gets of a permission card's answer: a push button
// named for its answer, whose press is the answer's key while the card owns
// the keys ("Ctrl+Y"), else Space and Return. A press through the
// accessibility bus is guarded as a click is: nothing before the card has
// been in sight for its arming time.
namespace AnswerButtonAccessible {
// Makes the factory known (once).
void install();
}
