/*
 * Supplies the questionnaire's statements, each paired with the category its answer counts toward,
 * from one constant array looked up by statement number. Position and number are tied: statement n
 * sits at index n - 1, and the number is also typed into the text itself, so moving an entry means
 * renumbering its text as well. The categories are mixed through the list, but each has exactly
 * ten statements, so ten answers of 10 in one category add up to 100. Adding, dropping or
 * recategorising a single statement upsets that balance.
 */
#include "content/statement_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

using enum ValueCategory;

namespace {

// Each text is laid out for an 80-column screen written from column 1: a text that
// would pass column 80 breaks there with a run of spaces, so that its second row
// starts below the first letter after the number.
// clang-format off
constexpr std::array<StatementEntry, STATEMENT_COUNT> ENTRIES{{
    {"1. I have a regular physical checkup by my doctor every year.", Health},
    {"2. I believe that a higher power guides the course of my life.", Religion},
    {"3. I often stop to admire a beautiful sunset or a striking view.", Aesthetic},
    {"4. It is important to me to have a lot of friends.", Social},
    {"5. I would give up a free afternoon to help a neighbor who was in trouble.", Humanism},
    {"6. I envy the way movie stars are recognized wherever they go.", Fame},
    {"7. I would like to earn enough money to buy whatever I want without looking at     the price.", Money},
    {"8. I would rather spend an evening at home with my family than out with            friends.", Family},
    {"9. I like to be the one who makes the final decision in a group.", Power},
    {"10. I enjoy making things with my own hands, such as furniture or clothes.", Creative},
    {"11. I look forward to holidays because they bring my whole family together.", Family},
    {"12. I regularly attend services at a place of worship.", Religion},
    {"13. I give part of my income to charities that help people in need.", Humanism},
    {"14. I would enjoy having many people working under my direction.", Power},
    {"15. I like to have flowers, paintings or other beautiful things around me.", Aesthetic},
    {"16. I would like to see my picture in the newspaper for something I have done.", Fame},
    {"17. I feel angry when I see someone being treated unfairly, even if I do not        know the person.", Humanism},
    {"18. I would enjoy being asked for my autograph.", Fame},
    {"19. I am careful to eat a balanced diet with plenty of fruit and vegetables.", Health},
    {"20. I like to find new ways of doing things rather than follow the usual            routine.", Creative},
    {"21. A high salary is the most important thing I look for in a job.", Money},
    {"22. I enjoy going to parties where I can meet new people.", Social},
    {"23. I like to write stories, poems or songs in my spare time.", Creative},
    {"24. I turn to prayer or meditation when I have a hard decision to make.", Religion},
    {"25. Persuading other people to see things my way gives me great satisfaction.", Power},
    {"26. I would spend my last 100 dollars for needed dental work rather than for a      weeks vacation in my favorite resort.", Health},
    {"27. I would turn down a better job if it meant living far away from my parents,     brothers and sisters.", Family},
    {"28. I enjoy spending an afternoon in an art museum or gallery.", Aesthetic},
    {"29. I follow the news about investments and ways to make my money grow.", Money},
    {"30. I would rather work with a team of people than work alone.", Social},
    {"31. I would be willing to spend some of my free time as a volunteer in a            hospital or shelter.", Humanism},
    {"32. I would like to be remembered by many people long after I am gone.", Fame},
    {"33. I exercise for at least half an hour on most days of the week.", Health},
    {"34. I would want my children to be raised with a religious faith.", Religion},
    {"35. I make a point of eating at least one meal a day with my family.", Family},
    {"36. Listening to fine music is one of the great pleasures of my life.", Aesthetic},
    {"37. When something breaks, I enjoy working out my own way to fix it.", Creative},
    {"38. I feel lonely if I go more than a few days without talking to my friends.", Social},
    {"39. I would like to hold an elected office, such as mayor or member of a city       council.", Power},
    {"40. One day I hope to own a business that makes me a great deal of money.", Money},
    {"41. I believe there is a purpose to life beyond what we can see and touch.", Religion},
    {"42. If I knew a family that had no food for Christmas dinner, I would try to    provide it.", Humanism},
    {"43. Having children and raising them well is one of my most important goals in      life.", Family},
    {"44. I would be thrilled to be interviewed on television.", Fame},
    {"45. I often have ideas for inventions or improvements to everyday things.", Creative},
    {"46. I belong to at least one club or group that meets regularly.", Social},
    {"47. I like to be in control of situations rather than let others control them.", Power},
    {"48. I often think about what I would buy if I won a large lottery prize.", Money},
    {"49. I notice at once when the colors in a room do not go well together.", Aesthetic},
    {"50. I get at least seven hours of sleep on most nights.", Health},
    {"51. I enjoy inviting friends to my home for a meal or an evening of games.", Social},
    {"52. I would travel a long way to see a famous building or a beautiful garden.", Aesthetic},
    {"53. I read from a sacred book or other spiritual writing on a regular basis.", Religion},
    {"54. I find it easy to start a conversation with a stranger.", Social},
    {"55. I stay away from tobacco and drink little or no alcohol to protect my           health.", Health},
    {"56. I like puzzles that need an original approach rather than a known method.", Creative},
    {"57. It would please me to have a street or a building named after me.", Fame},
    {"58. I would sign a petition or write a letter to defend the rights of people I      have never met.", Humanism},
    {"59. I keep in touch with my relatives even when they live far away.", Family},
    {"60. An expensive car and a large house are things I very much want to own.", Money},
    {"61. I hope to become the head of a large company one day.", Power},
    {"62. I like to paint, draw or sculpt, even if no one else ever sees the result.", Creative},
    {"63. My spiritual life matters more to me than my material possessions.", Religion},
    {"64. I treat people with the same respect whatever their race, religion or           background.", Humanism},
    {"65. I would enjoy being the center of attention at a large event.", Fame},
    {"66. I take care that my clothes are well matched and pleasing to the eye.", Aesthetic},
    {"67. When I have a problem, I talk it over with a member of my family first.", Family},
    {"68. I would work extra hours every week if it meant a large raise in pay.", Money},
    {"69. I keep my weight within the range my doctor recommends.", Health},
    {"70. I want to reach a position where my word carries weight in important            decisions.", Power},
    {"71. I would enjoy having people talk about me and my accomplishments.", Fame},
    {"72. I celebrate religious holidays for their spiritual meaning, not just as a       day off.", Religion},
    {"73. I like to try out new recipes and make up dishes of my own.", Creative},
    {"74. I feel at home in a big crowd at a game or a concert.", Social},
    {"75. Competing against others and coming out on top matters a lot to me.", Power},
    {"76. I feel secure only when I have a large sum of money saved.", Money},
    {"77. On a crowded bus, I gladly give my seat to someone who needs it more.", Humanism},
    {"78. I would care for an aging parent in my own home if it were needed.", Family},
    {"79. I wash my hands often and take other simple steps to avoid catching             illnesses.", Health},
    {"80. I could watch a skilled dancer or a fine ballet performance for hours.", Aesthetic},
    {"81. Being liked by the people around me is very important to me.", Social},
    {"82. I try to live by the moral teachings of my faith every day.", Religion},
    {"83. I remember the birthdays and anniversaries of everyone in my family.", Family},
    {"84. I would like to be one of the best-known people in my line of work.", Fame},
    {"85. People often look to me to take charge when a group has no leader.", Power},
    {"86. I make time to rest and relax so that stress does not build up.", Health},
    {"87. I try to understand the point of view of people whose lives are very            different from mine.", Humanism},
    {"88. I would enjoy a job that asks me to come up with new ideas every day.", Creative},
    {"89. I keep a careful account of what I earn and what I spend.", Money},
    {"90. I would rather spend my vacation with a group of friends than on my own.", Social},
    {"91. I believe in a life after this one.", Religion},
    {"92. I would be proud to have my life story told in a book or a film.", Fame},
    {"93. I would welcome the authority to hire and fire people.", Power},
    {"94. I am moved by the beauty of a well-written poem.", Aesthetic},
    {"95. I enjoy looking through old family photographs and hearing stories about my     ancestors.", Family},
    {"96. I like to daydream and imagine things that no one has thought of before.", Creative},
    {"97. I believe that having plenty of money is the key to a happy life.", Money},
    {"98. I would pay more for an object that is beautifully made than for a plain        one that works just as well.", Aesthetic},
    {"99. If I learned that a favorite habit was harming my health, I would give it       up at once.", Health},
    {"100. I am kind to animals.", Humanism},
}};
// clang-format on

}  // namespace

// Returns a reference into the constant table, not a copy; the table lives as long as the program,
// so callers may keep the reference. Statement numbers count from 1, as the texts do. The text
// comes back with its padding, which fits only a row begun at column 1 of an 80-column screen.
// Statement 7 shows how: its first part has 78 characters, two of the five spaces fill the row to
// 80, the other three lead the second row, and "the price." starts in column 4, below the "I"
// after "7. ".
const StatementEntry& statement_entry(int number) {
    // Out-of-range numbers are pulled to the nearest end: 0 and negative numbers become 1, and
    // with a count of 100, 101 becomes 100. The caller gets no sign that this happened, so a loop
    // that must stop after the last statement has to compare with STATEMENT_COUNT itself.
    // std::clamp takes its three arguments as one type, int here, hence the cast. It also requires
    // that the lower bound is not above the upper one, which holds as long as the count is at
    // least 1.
    const int clamped = std::clamp(number, 1, static_cast<int>(STATEMENT_COUNT));
    // operator[] does no bounds check, so this line relies on the clamp: the number is now 1 to
    // STATEMENT_COUNT, which makes the index 0 to STATEMENT_COUNT - 1. The subtraction is done in
    // int and its result is never negative, so the conversion to the unsigned std::size_t cannot
    // wrap round to a huge index. For number 42 the index is 41, the Christmas dinner statement
    // under Humanism. Without the - 1 every lookup would give the following statement, and the
    // last number would read past the end.
    return ENTRIES[static_cast<std::size_t>(clamped - 1)];
}
