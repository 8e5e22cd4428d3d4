#pragma once

// What screen readers read of a ChatText: a label named by its text whose
// children are its links, each a link named by its text as shown, with where
// it goes as its description and a press action that follows it as a click
// does (through the same safe opening).
namespace ChatTextAccessible {

// Installs the factory once; every ChatText calls it.
void install();

} // namespace ChatTextAccessible
