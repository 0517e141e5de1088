Writes the squares of 1 to 9 in decimal with the arithmetic of Type II
cells: numbers left; number; square; tens; ones; ten; blank
+++++++++
>>>>>>++++++++++++++++++++++++++++++++<<<<<<
[
  >+$>!*             square of the number
  $>!>!              to tens and ones
  >++++++++++$[-]<<  storage ten
  /$>>++++++++++*$<_  tens; ones as square minus ten times tens
  ++++++++++++++++++++++++++++++++++++++++++++++++<[++++++++++++++++++++++++++++++++++++++++++++++++.[-]]>.[-]  digits
  >[-]>.<<<[-]<[-]<<-  blank; the next number
]
