Triangle of stars: row n holds n stars
cells: rows left; stars of this row; star; line end; spare

>> ++++++++++ ++++++++++ ++++++++++ ++++++++++ ++    star
> ++++++++++                                         line end
<<< +++++                                            five rows
[
  > +                       one star more
  [ > . < - >>> + <<< ]     write the stars and keep their count in the spare
  >>> [ <<< + >>> - ] <<<   the count back from the spare
  >> . <<                   line end
  < -
]
