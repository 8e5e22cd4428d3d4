#pragma once

// What a screen reader gets of a permission card's answer: a push button
// named for its answer, whose press is the answer's key while the card owns
// the keys ("Ctrl+Y"), else Space and Return. A press through the
// accessibility bus answers this card's own prompt, so it waits for no
// arming time (a click or a key may land on a card that just moved there).
namespace AnswerButtonAccessible {
// Makes the interface known to the application's factory (once).
void install();
}
